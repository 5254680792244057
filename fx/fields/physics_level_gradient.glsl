#version 410 core
// Both signals of the coarse level (this frame's and the previous frame's),
// each with its central differences between texel centres, so that a motion
// step reads one sample per tap instead of five. Filtering these differences
// anywhere between the first and the last texel centre gives exactly the
// difference of the filtered signal one texel either side, clamp to edge
// included; past the last centre that difference fades to 0 over one
// texel, which the step applies itself.
//   target 0: this frame's signal (r) and its differences in x and y (g, b);
//   target 1: the same of the previous frame's signal.
// The targets hold full floats: the differences of two half floats are
// exact there.
layout(location = 0) out vec4 nowOut;
layout(location = 1) out vec4 beforeOut;
uniform sampler2D levelTex;  // r this frame's signal, g the previous one

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(levelTex, 0) - 1;
    vec2 centre = texelFetch(levelTex, here, 0).rg;
    vec2 dx = texelFetch(levelTex, ivec2(min(here.x + 1, last.x), here.y), 0).rg
              - texelFetch(levelTex, ivec2(max(here.x - 1, 0), here.y), 0).rg;
    vec2 dy = texelFetch(levelTex, ivec2(here.x, min(here.y + 1, last.y)), 0).rg
              - texelFetch(levelTex, ivec2(here.x, max(here.y - 1, 0)), 0).rg;
    nowOut = vec4(centre.r, dx.r, dy.r, 1.0);
    beforeOut = vec4(centre.g, dx.g, dy.g, 1.0);
}
