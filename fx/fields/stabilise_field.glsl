#version 410 core
// needs: temporal_restart.glsl mask_taps.glsl
// Steadies all four mask-field channels over time; a large change in a
// channel is followed at once so real motion is not smeared.
// Built with FX_FROM_PICTURE, curTex is the frame's picture, and where
// everything counts the pass reduces it itself (coverage 1 and its blurs,
// the luma) as the mask pass would: one full-grid pass and target fewer.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
#ifdef FX_FROM_PICTURE
uniform vec2 maxUV;
uniform vec2 fieldTexel;
#endif

vec4 current(ivec2 here)
{
#ifdef FX_FROM_PICTURE
    vec2 coverageLuma = fxMaskTaps(curTex, uv, maxUV, fieldTexel, 2, 0.0);
    return vec4(vec3(coverageLuma.x), coverageLuma.y);
#else
    return texelFetch(curTex, here, 0);
#endif
}

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 cur = current(here);
    vec4 prev = texelFetch(prevTex, here, 0);
    vec4 w = clamp(amin + smoothstep(vec4(0.06), vec4(0.35), abs(cur - prev)), 0.0, 1.0);
    fragColor = fxWarm(warm) ? mix(prev, cur, w) : cur;
}
