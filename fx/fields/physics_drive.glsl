#version 410 core
// The body's acceleration at the scale of the body, on the coarse grid: the
// acceleration of each piece of body, averaged over a wide window and over
// the body only (the soft mask weighs each tap).
//   rg: acceleration in uv per second squared (0 where no body is near);
//   b:  the body's weight in the window.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D motionTex;  // ba this frame's acceleration of each piece of body
uniform sampler2D fieldTex;   // g the soft mask
uniform vec2 fieldTexel;

// Taps this many field texels apart: the window spans some 60 texels, so a
// limb and the trunk it hangs on share one drive, while bodies well apart
// keep their own.
const float kSpacing = 14.0;

void main()
{
    vec2 sum = vec2(0.0);
    float weight = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec2 q = uv + vec2(float(i), float(j)) * fieldTexel * kSpacing;
            float w = exp(-float(i * i + j * j) * 0.25) * smoothstep(0.15, 0.5, texture(fieldTex, q).g);
            sum += texture(motionTex, q).ba * w;
            weight += w;
        }
    }
    fragColor = vec4(weight > 1.0e-3 ? sum / weight : vec2(0.0), weight, 1.0);
}
