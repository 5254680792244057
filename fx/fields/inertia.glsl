#version 410 core
// needs: library_golden_taps.glsl
// The spring displacement low-passed once per frame on the field grid for
// big outputs, where nine taps per output pixel would cost too much: the
// same filter the main program runs per pixel.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex;
uniform float aspYX;

void main()
{
    vec2 sum = vec2(0.0);
    for (int k = 0; k < 9; k++)
        sum += texture(physTex, clamp(uv + fxGoldenTap(k, aspYX), 0.0, 1.0)).ba * fxGoldenTapWeight(k);
    sum /= 10.0;
    fragColor = vec4(sum, 0.0, 1.0);
}
