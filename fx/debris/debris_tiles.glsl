#version 410 core
// needs: debris_reach.glsl
// For each screen tile, which pieces can touch one of its pixels: through
// their reach, or through their contact shadow in the floor strip. Piece i is
// bit (i mod 24) of channel (i div 24), held as an exact integer in a float.
// The lists only ever hold too many pieces, never too few: the render repeats
// the exact test per pixel, so the tiled picture is the full loop's.
out vec4 fragColor;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 outSize;
uniform float tileSize;

void main()
{
    vec2 tile = floor(gl_FragCoord.xy);
    vec2 px0 = tile * tileSize;
    vec2 px1 = min(px0 + tileSize, outSize) - 1.0;
    // Pixel centres of the tile, in P space, widened against rounding.
    vec2 uv0 = (px0 + 0.5) / outSize;
    vec2 uv1 = (px1 + 0.5) / outSize;
    vec2 p0 = vec2(uv0.x * aspect, uv0.y) - 1e-4;
    vec2 p1 = vec2(uv1.x * aspect, uv1.y) + 1e-4;
    bool floorStrip = uv0.y < 0.08 + 1e-4;
    vec4 bits = vec4(0.0);
    for (int i = 0; i < 96; ++i) {
        vec4 s0 = texelFetch(s0Tex, ivec2(i, 0), 0);
        vec4 s1 = texelFetch(s1Tex, ivec2(i, 0), 0);
        if (s1.x <= 0.0) continue;
        Reach r = pieceReach(s0, texelFetch(s2Tex, ivec2(i, 0), 0), texelFetch(s3Tex, ivec2(i, 0), 0));
        vec2 d = r.cp - clamp(r.cp, p0, p1);
        float ext = r.ext + 1e-4;
        bool touches = dot(d, d) <= ext * ext;
        if (!touches && floorStrip && s0.y - 0.03 < 0.2) {
            // Beyond this the shadow is below 1e-9: nothing an 8-bit picture shows.
            float dx = d.x;
            touches = dx * dx <= 21.0 * max(2.0 * r.sz0 * r.sz0, 1e-6);
        }
        if (touches) bits[i / 24] += exp2(float(i - (i / 24) * 24));
    }
    fragColor = bits;
}
