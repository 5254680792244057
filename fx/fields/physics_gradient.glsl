#version 410 core
// The signal the motion estimate tracks, with its gradient, once per field
// texel: the refining window reads them back instead of taking five samples
// of the mask field at each of its taps.
//   r: signal (mostly the soft mask, a little brightness);
//   g, b: its change per field texel in x and y (central differences).
// Target 1 keeps the signal alone, a single full float, for the next frame
// to read as the previous one: its many filtered reads there cost a quarter
// of a four-channel texture's.
in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out float signalOut;
uniform sampler2D fieldTex;

// Every tap is a texel centre, so it is read without filtering; the edge
// repeats as a clamped sample would.
float signalAt(ivec2 p)
{
    vec4 f = texelFetch(fieldTex, clamp(p, ivec2(0), textureSize(fieldTex, 0) - 1), 0);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 ex = ivec2(1, 0);
    ivec2 ey = ivec2(0, 1);
    vec2 g = 0.5 * vec2(signalAt(here + ex) - signalAt(here - ex), signalAt(here + ey) - signalAt(here - ey));
    float signal = signalAt(here);
    fragColor = vec4(signal, g, 1.0);
    signalOut = signal;
}
