#version 410 core
// For each screen tile, which pieces can touch one of its pixels: within
// both their reach and their tighter bound, or through their contact shadow
// in the floor strip. Piece i is bit (i mod 24) of channel (i div 24), held
// as an exact integer in a float. The lists only ever hold too many pieces,
// never too few: the render repeats the exact tests per pixel, so the tiled
// picture is the full loop's.
out vec4 fragColor;
uniform sampler2D boundsTex;
uniform float aspect;
uniform vec2 outSize;
uniform float tileSize;

// Whether a disc reaches the box.
bool touches(vec2 centre, float radius, vec2 p0, vec2 p1)
{
    vec2 d = centre - clamp(centre, p0, p1);
    float reach = radius + 1e-4;
    return dot(d, d) <= reach * reach;
}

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
    int i = 0;
    while (i < 96) {
        // Free slots are passed over first, cheaply: on most frames most are free.
        vec4 reach = texelFetch(boundsTex, ivec2(i, 0), 0);
        while (reach.w <= 0.0 && i < 95) {
            ++i;
            reach = texelFetch(boundsTex, ivec2(i, 0), 0);
        }
        if (reach.w <= 0.0) break;
        vec4 bound = texelFetch(boundsTex, ivec2(i, 1), 0);
        bool listed = touches(reach.xy, reach.z, p0, p1) && touches(bound.xy, bound.z, p0, p1);
        if (!listed && floorStrip) {
            // Beyond this the shadow is below 1e-9: nothing an 8-bit picture shows.
            vec4 shadow = texelFetch(boundsTex, ivec2(i, 2), 0);
            float dx = reach.x - clamp(reach.x, p0.x, p1.x);
            listed = shadow.x > 0.0 && dx * dx <= 21.0 * shadow.y;
        }
        if (listed) bits[i / 24] += exp2(float(i - (i / 24) * 24));
        ++i;
    }
    fragColor = bits;
}
