#version 410 core
// needs: library_luma.glsl
// First half of the motion reveal's test, once per texel: 1 where the
// stabilised input changed since the previous frame by at least thr in luma,
// or in coverage (keyed edges) counted at 0.8, else 0. The target has the
// inputs' size; the history pass counts these over each 3 x 3 neighbourhood.
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float thr;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 now = texelFetch(curTex, here, 0);
    vec4 before = texelFetch(prevTex, here, 0);
    float change = max(abs(luma(now.rgb) - luma(before.rgb)), abs(now.a - before.a) * 0.8);
    fragColor = vec4(step(thr, change), 0.0, 0.0, 1.0);
}
