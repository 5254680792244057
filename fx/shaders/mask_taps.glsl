// needs: library_luma.glsl
// One field texel of the mask field, reduced from the picture: the
// subject's coverage (x) and luma times alpha (y), each the mean of four
// taps inside the cell around `at`. mode: 0 the picture's alpha, 1 a luma
// key at lumaKey, 2 everything counts (coverage 1).
vec2 fxMaskTaps(sampler2D picture, vec2 at, vec2 maxUV, vec2 fieldTexel, int mode, float lumaKey)
{
    vec2 o = fieldTexel * 0.25;
    vec2 lastCentre = maxUV - 0.5 / vec2(textureSize(picture, 0));
    float m = 0.0;
    float l = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 offset = vec2((k == 0 || k == 2) ? -o.x : o.x, k < 2 ? -o.y : o.y);
        // Taps never leave the picture inside a larger allocated texture:
        // past the last texel centre linear filtering would blend in the
        // allocation's padding.
        vec4 q = texture(picture, min(clamp(at + offset, 0.0, 1.0) * maxUV, lastCentre));
        vec3 s = q.a > 1e-4 ? q.rgb / q.a : vec3(0.0);
        float y = luma(s);
        float mm = q.a;
        if (mode == 1) {
            mm = smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) * step(1e-4, q.a);
        }
        if (mode == 2) {
            mm = 1.0;
        }
        m += mm;
        l += y * q.a;
    }
    return vec2(m * 0.25, l * 0.25);
}
