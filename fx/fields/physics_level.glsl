#version 410 core
// The coarse level of the motion estimate: this frame's signal (r) and the
// previous frame's (g), each averaged over 4 x 4 field texels, so that a
// body moving several field texels per frame moves only a texel or two here.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D signalTex;        // this frame's signal (r)
uniform sampler2D signalBeforeTex;  // the previous frame's (r)
uniform vec2 fieldTexel;

void main()
{
    // A coarse texel's centre is a corner between field texels: four
    // bilinear taps one field texel off it, each the mean of 2 x 2 texels,
    // cover the 4 x 4 block.
    float now = 0.0;
    float before = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 q = uv + vec2((k & 1) == 0 ? -1.0 : 1.0, (k & 2) == 0 ? -1.0 : 1.0) * fieldTexel;
        now += texture(signalTex, q).r;
        before += texture(signalBeforeTex, q).r;
    }
    fragColor = vec4(0.25 * now, 0.25 * before, 0.0, 1.0);
}
