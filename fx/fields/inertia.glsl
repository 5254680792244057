#version 410 core
// The spring displacement low-passed once per frame on the field grid for
// big outputs, where nine taps per output pixel would cost too much. It must
// stay the same filter as the main program's inline one: nine golden-angle
// taps, the centre weighted twice, radius in units of the picture height.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex;
uniform float aspYX;

void main()
{
    vec2 sum = vec2(0.0);
    for (int k = 0; k < 9; k++) {
        float angle = 2.39996 * float(k);
        float r = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
        vec2 offset = vec2(cos(angle) * r * aspYX, sin(angle) * r);
        sum += texture(physTex, clamp(uv + offset, 0.0, 1.0)).ba * (k == 0 ? 2.0 : 1.0);
    }
    sum /= 10.0;
    fragColor = vec4(sum, 0.0, 1.0);
}
