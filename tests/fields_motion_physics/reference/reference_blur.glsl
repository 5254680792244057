#version 410 core
// One axis of the mask's two separable Gaussians: a small one (9 taps,
// sigma 2 texels) into g and a large one (15 taps at stride 3) into b. The
// horizontal pass blurs r; the vertical pass blurs what the horizontal left
// in g and b. r and a pass through.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;

void main()
{
    vec4 base = texture(src, uv);
    bool horizontal = passIndex < 0.5;

    float smallSum = 0.0;
    float smallWeight = 0.0;
    for (int i = -4; i <= 4; ++i) {
        float fi = float(i);
        float w = exp(-fi * fi / 8.0);
        vec4 s = texture(src, uv + dir * fi);
        smallSum += w * (horizontal ? s.r : s.g);
        smallWeight += w;
    }

    float largeSum = 0.0;
    float largeWeight = 0.0;
    for (int i = -7; i <= 7; ++i) {
        float fi = float(i);
        float w = exp(-fi * fi / 32.0);
        vec4 s = texture(src, uv + dir * fi * 3.0);
        largeSum += w * (horizontal ? s.r : s.b);
        largeWeight += w;
    }

    fragColor = vec4(base.r, smallSum / smallWeight, largeSum / largeWeight, base.a);
}
