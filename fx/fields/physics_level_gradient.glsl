#version 410 core
// One signal of the coarse level (this frame's, channel 0, or the previous
// frame's, channel 1) with its central differences between texel centres,
// so that a motion step reads one sample per tap instead of five.
// Filtering these differences anywhere between the first and the last
// texel centre gives exactly the difference of the filtered signal one
// texel either side, clamp to edge included; past the last centre that
// difference fades to 0 over one texel, which the step applies itself.
//   r: signal; g, b: signal one texel on minus one texel back, in x and y.
// The target holds full floats: the differences of two half floats are
// exact there.
out vec4 fragColor;
uniform sampler2D levelTex;  // r this frame's signal, g the previous one
uniform int channel;

float signalAt(ivec2 texel)
{
    vec4 level = texelFetch(levelTex, texel, 0);
    return channel == 0 ? level.r : level.g;
}

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(levelTex, 0) - 1;
    float dx = signalAt(ivec2(min(here.x + 1, last.x), here.y)) - signalAt(ivec2(max(here.x - 1, 0), here.y));
    float dy = signalAt(ivec2(here.x, min(here.y + 1, last.y))) - signalAt(ivec2(here.x, max(here.y - 1, 0)));
    fragColor = vec4(signalAt(here), dx, dy, 1.0);
}
