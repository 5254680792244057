#version 410 core
// needs: debris_reach.glsl
// Each piece's extent on screen, worked out once per frame for the tile
// lists and the render, three texels per piece (column i):
//   row 0: projected centre, reach radius, life (0 or less: no piece)
//   row 1: the centre and radius of the tighter bound (pieceBounds)
//   row 2: contact shadow strength (0: casts none) and its spread
// and in row 3, texel 0, how many pieces live.
out vec4 fragColor;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform int mShape;

void main()
{
    ivec2 at = ivec2(gl_FragCoord.xy);
    if (at.y == 3) {
        float live = 0.0;
        for (int i = 0; i < 96 && at.x == 0; ++i) live += texelFetch(s1Tex, ivec2(i, 0), 0).x > 0.0 ? 1.0 : 0.0;
        fragColor = vec4(live, 0.0, 0.0, 0.0);
        return;
    }
    ivec2 piece = ivec2(at.x, 0);
    vec4 s0 = texelFetch(s0Tex, piece, 0);
    vec4 s1 = texelFetch(s1Tex, piece, 0);
    Reach r = pieceReach(s0, texelFetch(s2Tex, piece, 0), texelFetch(s3Tex, piece, 0));
    if (at.y == 0) {
        fragColor = vec4(r.cp, r.ext, s1.x);
    } else if (at.y == 1) {
        Bounds b = pieceBounds(r, s1, texelFetch(s2Tex, piece, 0), mShape);
        fragColor = vec4(b.centre, b.core, 0.0);
    } else {
        // Only a live piece near the floor line casts a shadow on the floor strip.
        float hgt = s0.y - 0.03;
        float strength = hgt < 0.2 ? exp(-12.0 * max(hgt, 0.0)) * (s1.x >= 0.001 ? 1.0 : 0.0) * 0.5 : 0.0;
        fragColor = vec4(strength, max(2.0 * r.sz0 * r.sz0, 1e-6), 0.0, 0.0);
    }
}
