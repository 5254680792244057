#version 410 core
// needs: temporal_restart.glsl
// Steadies all four mask-field channels over time; a large change in a
// channel is followed at once so real motion is not smeared.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;

void main()
{
    ivec2 here = ivec2(gl_FragCoord.xy);
    vec4 cur = texelFetch(curTex, here, 0);
    vec4 prev = texelFetch(prevTex, here, 0);
    vec4 w = clamp(amin + smoothstep(vec4(0.06), vec4(0.35), abs(cur - prev)), 0.0, 1.0);
    fragColor = fxWarm(warm) ? mix(prev, cur, w) : cur;
}
