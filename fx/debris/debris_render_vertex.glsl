#version 410 core
// The quads of the debris frame's last two draws, six vertices each: the
// render (COPY 0) and the copy of the effect (COPY 1) share the screen
// between them, so every pixel runs one of the two programs once and pixels
// no piece can touch never run the render. A quad covers quadTiles x
// quadTiles screen tiles, in rows from the bottom: the render takes those
// where a tile's list holds a piece, the copy the rest. Without a live
// piece the copy's first quad covers the viewport and nothing else is
// drawn: one large quad is drawn faster than many small ones. With fullLoop
// the render's first quad covers the viewport and the copy draws nothing.
uniform sampler2D tileTex;
uniform sampler2D boundsTex;
uniform vec2 outSize;
uniform float tileSize;
uniform float quadTiles;
uniform float fullLoop;

// As the full-screen quad's: two triangles round the same diagonal.
const vec2 corners[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 1.0));
const vec4 nowhere = vec4(-2.0, -2.0, 0.0, 1.0);

void main()
{
    vec2 corner = corners[gl_VertexID % 6];
    int quad = gl_VertexID / 6;
    vec4 whole = quad == 0 ? vec4(corner * 2.0 - 1.0, 0.0, 1.0) : nowhere;
    if (fullLoop > 0.5) {
        gl_Position = COPY == 0 ? whole : nowhere;
        return;
    }
    // The bounds pass counts the live pieces into texel (0, 3).
    if (texelFetch(boundsTex, ivec2(0, 3), 0).x <= 0.0) {
        gl_Position = COPY == 1 ? whole : nowhere;
        return;
    }
    ivec2 tiles = textureSize(tileTex, 0);
    int span = int(quadTiles);
    int across = (tiles.x + span - 1) / span;
    ivec2 first = ivec2(quad % across, quad / across) * span;
    bool pieces = false;
    for (int y = 0; y < span; ++y)
        for (int x = 0; x < span; ++x) {
            ivec2 tile = min(first + ivec2(x, y), tiles - 1);
            pieces = pieces || texelFetch(tileTex, tile, 0) != vec4(0.0);
        }
    vec2 px = min((vec2(first) + corner * quadTiles) * tileSize, outSize);
    gl_Position = pieces == (COPY == 0) ? vec4(px / outSize * 2.0 - 1.0, 0.0, 1.0) : nowhere;
}
