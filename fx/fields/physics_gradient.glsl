#version 410 core
// The signal the motion estimate tracks, with its gradient, once per field
// texel: the refining window reads them back instead of taking five samples
// of the mask field at each of its taps.
//   r: signal (mostly the soft mask, a little brightness);
//   g, b: its change per field texel in x and y (central differences).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fieldTex;
uniform vec2 fieldTexel;

float signalAt(vec2 p)
{
    vec4 f = texture(fieldTex, p);
    return 0.75 * f.g + 0.25 * f.a;
}

void main()
{
    vec2 ex = vec2(fieldTexel.x, 0.0);
    vec2 ey = vec2(0.0, fieldTexel.y);
    vec2 g = 0.5 * vec2(signalAt(uv + ex) - signalAt(uv - ex), signalAt(uv + ey) - signalAt(uv - ey));
    fragColor = vec4(signalAt(uv), g, 1.0);
}
