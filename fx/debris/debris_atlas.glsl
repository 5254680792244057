#version 410 core
// The piece atlas: 12 x 8 tiles of 32 x 32 texels, piece i in column i mod 12
// and row i div 12. On a piece's birth frame its tile takes the effect's
// picture around the birth point; on every other frame it is copied forward,
// so a piece keeps the look of the moment it broke off.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

void main()
{
    vec2 t = floor(uv * vec2(12.0, 8.0));
    int i = clamp(int(12.0 * t.y + t.x), 0, 95);
    vec4 s2 = texelFetch(s2Tex, ivec2(i, 0), 0);
    if (s2.z < 0.5) {
        fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
        return;
    }
    vec2 loc = fract(uv * vec2(12.0, 8.0)) * 2.0 - 1.0;
    vec2 bp = texelFetch(s0Tex, ivec2(i, 0), 0).xy;
    fragColor = texture(fxTex, bp + loc * s2.x * vec2(1.0 / aspect, 1.0));
}
