#version 410 core
// needs: temporal_restart.glsl
// Motion at the stabilisation size for the motion reveal: a texel moves when
// most of its 3 x 3 neighbourhood changed since the previous frame, so single
// noisy pixels do not reveal the effect; the trail blurs and fades.
//
// changeTex holds each texel's change (0 or 1 in 8 bits, the target's size).
// The nine are read unfiltered: eight-bit four-channel texels are what the
// software renderer reads fastest, far faster than filtered reads of a
// half-float target, even four of them. Past the edge the edge texel
// repeats, as clamp to edge would.
out vec4 fragColor;
uniform sampler2D changeTex;
uniform sampler2D histTex;
uniform float decay;
uniform float warm;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(histTex, 0) - 1;
    float n = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            n += texelFetch(changeTex, clamp(here + ivec2(i, j), ivec2(0), last), 0).r;
    // A selection, so the stale frames of a fresh pair cannot count as motion.
    float raw = fxWarm(warm) ? smoothstep(2.5, 5.0, n) : 0.0;

    float hb = fxHistoryKept() ? 0.5 * texelFetch(histTex, here, 0).r
                                     + 0.125 * (texelFetch(histTex, min(here + ivec2(2, 0), last), 0).r
                                                + texelFetch(histTex, max(here - ivec2(2, 0), ivec2(0)), 0).r
                                                + texelFetch(histTex, min(here + ivec2(0, 2), last), 0).r
                                                + texelFetch(histTex, max(here - ivec2(0, 2), ivec2(0)), 0).r)
                               : 0.0;
    float h = max(raw, hb * decay);
    fragColor = vec4(h, raw, 0.0, 1.0);
}
