#version 410 core
// needs: library_luma.glsl temporal_restart.glsl
// Where the picture moves on the field grid: the raw change of this frame's
// cell luma against the one the previous frame stored, and a history that
// spreads to the neighbours and fades instead of sticking.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;

// Luma of the stored (premultiplied) colour: a fading subject counts as a
// change too. Taps never leave the picture inside a larger allocation.
float lumaAt(vec2 offset)
{
    // Clamped to the picture's last texel centre, so the padding of a larger
    // allocation never blends in.
    vec2 lastCentre = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    return luma(texture(inputTexture, min(clamp(uv + offset, 0.0, 1.0) * maxUV, lastCentre)).rgb);
}

void main()
{
    vec2 o = fieldTexel * 0.25;
    float lc = 0.25 * (lumaAt(vec2(-o.x, -o.y)) + lumaAt(vec2(o.x, -o.y))
                       + lumaAt(vec2(-o.x, o.y)) + lumaAt(vec2(o.x, o.y)));
    bool kept = fxHistoryKept();
    vec4 prev = kept ? texture(prevTex, uv) : vec4(0.0);

    // Higher sensitivity, lower threshold.
    float thr = mix(0.14, 0.012, sens);
    float change = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - prev.b));
    // A selection, so a stale or broken history cannot leak in while warming up.
    float raw = fxWarm(warm) ? change : 0.0;

    float nb = kept ? 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r
                              + texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r
                              + texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r
                              + texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r)
                    : 0.0;
    float hist = max(raw, mix(prev.r, nb, 0.5) * decay);
    fragColor = vec4(hist, raw, lc, 1.0);
}
