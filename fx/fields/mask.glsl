#version 410 core
// needs: mask_taps.glsl
// Reduces the current input to the field grid: coverage of the subject (r)
// and luma times alpha (a). The coverage goes to g and b too: where
// everything counts it is 1 everywhere, its blurs are 1 as well and the blur
// passes are left out; otherwise they write the field anew from this one,
// blurring the coverage alone, which target 1 holds for them.
in vec2 uv;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out float coverageOut;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;

void main()
{
    vec2 coverageLuma = fxMaskTaps(inputTexture, uv, maxUV, fieldTexel, int(maskMode + 0.5), lumaKey);
    fragColor = vec4(vec3(coverageLuma.x), coverageLuma.y);
    coverageOut = coverageLuma.x;
}
