#version 410 core
// needs: temporal_restart.glsl
// Steadies the input's alpha over time: small alpha changes follow the
// previous frame, large ones are taken at once. Colour is always the newest
// available, premultiplied again with the steadied alpha.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    vec4 cur = texture(inputTexture, uv);
    // The previous frame's texel is this one's: read unfiltered.
    vec4 prev = fxHistoryKept() ? texelFetch(prevTex, ivec2(gl_FragCoord.xy), 0) : vec4(0.0);
    float k = clamp(amin + smoothstep(0.1, 0.45, abs(cur.a - prev.a)), 0.0, 1.0);
    float steadied = fxWarm(warm) ? mix(prev.a, cur.a, k) : cur.a;
    vec3 rgb = vec3(0.0);
    if (cur.a > 0.02) {
        rgb = cur.rgb / cur.a;
    } else if (prev.a > 1e-3) {
        // A subject leaving the frame fades out in its last colour.
        rgb = prev.rgb / prev.a;
    }
    fragColor = vec4(rgb * steadied, steadied);
}
