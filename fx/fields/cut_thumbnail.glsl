#version 410 core
// needs: library_luma.glsl
// The cut detector's picture of the frame: the input reduced to cells of
// 8 x 8 field texels, each the mean of 8 x 8 taps spread over the cell, so
// that a cell holds its area's mean and fine texture sliding through it
// does not change it. The value is the luma of the stored (premultiplied)
// colour plus half the coverage: a keyed subject's outline is structure
// too, even where the subject is dark.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 cellSize;  // one cell, in uv of the picture

void main()
{
    // Taps never leave the picture inside a larger allocation: past the last
    // texel centre linear filtering would blend in the padding.
    vec2 lastCentre = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    vec2 corner = uv - 0.5 * cellSize;
    float sum = 0.0;
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
            vec2 p = corner + (vec2(float(i), float(j)) + 0.5) * 0.125 * cellSize;
            vec4 c = texture(inputTexture, min(clamp(p, 0.0, 1.0) * maxUV, lastCentre));
            sum += luma(c.rgb) + 0.5 * c.a;
        }
    }
    fragColor = vec4(sum / 64.0, 0.0, 0.0, 1.0);
}
