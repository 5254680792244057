// needs: library_inputs.glsl library_luma.glsl
// ---- Colour, input access and the person mask.

// The input image, premultiplied. Positions outside the picture read its
// nearest edge; maxUV maps picture uv into the (possibly larger) texture.
// Clamped to the picture's last texel centre as well, so linear filtering
// never blends in the padding of a larger allocation.
vec4 srcPM(vec2 p) {
    vec2 lastCentre = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    return texture(inputTexture, min(clamp(p, 0.0, 1.0) * maxUV, lastCentre));
}

// The input's straight colour; black where it is (nearly) transparent, so no
// division blows up.
vec3 srcRGB(vec2 p)
{
    vec4 c = srcPM(p);
    return c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
}

// The person mask at full resolution: everything under "Full Frame", a luma
// key of the straight colour under "Luma Key", else the input's alpha.
float maskAt(vec2 p)
{
    if (Scope < 0.5) return 1.0;
    vec4 c = srcPM(p);
    if (floor(Mask_Source + 0.5) == 1.0) {
        vec3 s = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
        float covered = c.a >= 1e-4 ? 1.0 : 0.0;
        return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(s)) * covered;
    }
    return c.a;
}

// The mask field: r mask, g soft mask, b wide mask, a luma.
vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }

// Gradient of one mask-field channel in mask units per uv unit; it points
// towards the inside of the person. The channel index is clamped so a bad
// index cannot read outside the vector, and the step is floored so an unset
// texel size cannot divide by zero.
vec2 fieldGrad(vec2 p, int ch)
{
    int k = clamp(ch, 0, 3);
    vec2 e = fieldTexel * 1.5;
    vec4 a = field(p + vec2(e.x, 0.0));
    vec4 b = field(p - vec2(e.x, 0.0));
    vec4 c = field(p + vec2(0.0, e.y));
    vec4 d = field(p - vec2(0.0, e.y));
    return vec2(a[k] - b[k], c[k] - d[k]) / max(2.0 * e, vec2(1e-6));
}

// Four-stop colour ramp over t in 0..1.
vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d)
{
    t = clamp(t, 0.0, 1.0) * 3.0;
    if (t < 1.0) return mix(a, b, t);
    if (t < 2.0) return mix(b, c, t - 1.0);
    return mix(c, d, t - 2.0);
}

// Colour from 0xRRGGBB.
vec3 hex(int h)
{
    return vec3(float((h >> 16) & 255), float((h >> 8) & 255), float(h & 255)) / 255.0;
}
