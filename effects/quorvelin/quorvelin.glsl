// ---------------------------------------------------------------- Orvo helpers
// Shared vocabulary of the Orvo effects. Distances are given in pixels of the
// host's output and become texture units by dividing by its resolution, so
// they mean the same at every render scale.

// Opens an effect: the effect's uv (its displaced input coordinate), P-space
// position, one output pixel in uv, and the input's premultiplied sample,
// alpha, straight colour and luma there.
#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / outputResolution(); vec4 s4 = srcPM(uv); float a = s4.a; vec3 s = s4.a > 1e-4 ? s4.rgb / s4.a : vec3(0.0); float L = luma(s);

vec3 S(vec2 p) { return srcRGB(p); }

// Brightness of the straight input at p.
float LU(vec2 p) { return luma(srcRGB(p)); }

float tick(float r) { return floor(time * r); }

float grain(float amt) { return (hash21(gl_FragCoord.xy + fract(time * 13.7) * 97.0) - 0.5) * amt; }

vec3 hsv2rgb(vec3 c)
{
    vec3 p = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
    return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

vec3 rgb2hsv(vec3 c)
{
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(c.b, c.g, K.w, K.z), vec4(c.g, c.b, K.x, K.y), step(c.b, c.g));
    vec4 q = mix(vec4(p.x, p.y, p.w, c.r), vec4(c.r, p.y, p.z, p.x), step(p.x, c.r));
    float d = q.x - min(q.w, q.y);
    return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}

// Only the fractional part of the hue counts.
vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }

float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }

// Sobel magnitude of the brightness over the 3 x 3 neighbourhood r output
// pixels apart (t: r rows up, b: r rows down).
float edgeMag(vec2 uv, float r)
{
    vec2 d = r / outputResolution();
    float tl = LU(uv + vec2(-d.x, d.y));
    float tc = LU(uv + vec2(0.0, d.y));
    float tr = LU(uv + vec2(d.x, d.y));
    float ml = LU(uv + vec2(-d.x, 0.0));
    float mr = LU(uv + vec2(d.x, 0.0));
    float bl = LU(uv + vec2(-d.x, -d.y));
    float bc = LU(uv + vec2(0.0, -d.y));
    float br = LU(uv + vec2(d.x, -d.y));
    float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
    float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
    return length(vec2(gx, gy));
}

// Soft blur: the centre twice, eight taps at r output pixels and eight
// (weighted 1.5) at r/2, on a ring turned off the axes.
vec3 blurR(vec2 uv, float r)
{
    vec3 sum = S(uv) * 2.0;
    for (int i = 0; i < 8; i++) {
        float angle = float(i) * 0.785398 + 0.39;
        vec2 dir = vec2(cos(angle), sin(angle)) / outputResolution();
        sum += S(uv + dir * r);
        sum += S(uv + dir * r * 0.5) * 1.5;
    }
    return sum / 22.0;
}

// Voronoi: distances to the nearest (x) and second nearest (y) cell point.
vec2 vor(vec2 q)
{
    vec2 cell0 = floor(q);
    vec2 d = vec2(9.0);
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            vec2 cell = cell0 + vec2(float(i), float(j));
            float dist = length(q - (cell + hash22(cell)));
            if (dist < d.x) {
                d = vec2(dist, d.x);
            } else if (dist < d.y) {
                d.y = dist;
            }
        }
    }
    return d;
}

// The effect's colour and coverage blended with the input by Mix, with the
// Volume_3D lighting, as valid premultiplied output.
vec4 finish(vec3 col, float alpha, vec2 uv)
{
    vec4 o = srcPM(uv);
    vec3 orig = o.a > 1e-4 ? o.rgb / o.a : vec3(0.0);
    vec3 c = mix(orig, clamp(vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D), 0.0, 1.0), Mix);
    float aa = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
    return safePM(vec4(c * aa, aa));
}
// ---------------------------------------------------------------- end Orvo helpers

// Quorvelin: horizontal lines, each lifted by the brightness of the picture
// at its own rest height in this column.

// The brightness that lifts slot j's line at uv.x: the input's luma at the
// slot's rest height, kept to 0..1 (a picture whose colour exceeds its alpha
// lifts no further than full brightness does).
float slotLift(float x, float y0) { return clamp(LU(vec2(x, y0)), 0.0, 1.0); }

// How much of slot j's line (rest height y0, lifted by lift) covers the pixel.
float slotCover(float y, float y0, float lift, float rise, vec2 edge, float outputHeight)
{
    float yl = y0 + rise * lift;
    float d = abs(y - yl) * outputHeight;
    return 1.0 - smoothstep(edge.x, edge.y, d);
}

// The line table, drawn by the pre pass once per frame over the main pass's
// own columns: row r holds slot r - 1 (the slot above the top first) in
// every column, with the position it was read at. Every pixel of a column
// shares these reads, so the main pass fetches them instead of filtering the
// picture for each slot it visits.
vec4 fxPre(vec2 uv)
{
    float n = max(Lines, 1.0);
    float y0 = (floor(gl_FragCoord.y) - 1.0 + 0.5) / n;
    return vec4(slotLift(uv.x, y0), clamp(uv.x, 0.0, 1.0), clamp(y0, 0.0, 1.0), 1.0);
}

void main()
{
    SETUP
    float n = max(Lines, 1.0);
    float yi = floor(uv.y * n);
    // A pixel can be crossed by the line of the slot above or of its own slot
    // or of any of the nine below it (lifted up to nine slots, a cut-off that
    // shows at high Height with many lines).
    // Only the slots whose line can reach this pixel are visited: a line
    // rises at most Height * 0.15 above its slot centre, so a slot further
    // below than that rise plus the line's reach cannot draw here, and the
    // slot above can only when the reach is wider than half a slot. The
    // bounds depend on the parameters alone; a hundredth of a pixel of margin
    // keeps rounding from dropping a line that just touches.
    float rise = Height * 0.15;
    // Thickness and soft edge are measured in output pixels, so a reduced
    // render scale softens the lines instead of thickening them.
    float outputHeight = outputResolution().y;
    vec2 edge = bandEdges(0.4 + 1.5 * Line, 1.0 + 1.5 * Line);
    float reach = edge.y + 0.01;
    int first = (rise < 0.0 || 0.5 / n * outputHeight < reach) ? -1 : 0;
    int last = rise < 0.0 ? 9 : int(clamp(ceil(0.5 + n * rise + n * reach / max(outputHeight, 1.0)), -1.0, 9.0));

    // The table's lift is taken only where it was read at this very
    // position: slots past the top or bottom read the picture's edge row,
    // which the table's outermost rows hold. A pixel the body's lag moved off
    // its column's position, or a frame without a fitting table, takes
    // every lift from the picture itself below.
    float top = floor(n) + 1.0;
    ivec2 tableSize = textureSize(preTex, 0);
    bool missed = tableSize.x != int(resolution.x) || float(tableSize.y) < top + 2.0;
    int column = int(clamp(floor(uv.x * resolution.x), 0.0, max(resolution.x - 1.0, 0.0)));
    float x = clamp(uv.x, 0.0, 1.0);
    float best = 0.0;
    for (int k = first; k <= last; k++) {
        float y0 = (yi - float(k) + 0.5) / n;
        vec4 t = texelFetch(preTex, ivec2(column, int(clamp(yi - float(k), -1.0, top) + 1.0)), 0);
        missed = missed || t.g != x || t.b != clamp(y0, 0.0, 1.0);
        best = max(best, slotCover(uv.y, y0, t.r, rise, edge, outputHeight));
    }
    // A loop rather than a branch: a software rasteriser runs both sides of
    // a branch, but a loop only as often as the busiest pixel it shades at
    // once needs (at least once).
    int again = missed ? last - first + 1 : 0;
    float direct = 0.0;
    for (int i = 0; i < again; i++) {
        int k = first + i;
        float y0 = (yi - float(k) + 0.5) / n;
        direct = max(direct, slotCover(uv.y, y0, slotLift(uv.x, y0), rise, edge, outputHeight));
    }
    if (missed) best = direct;
    // Lines only inside the wide mask.
    best *= smoothstep(0.02, 0.25, field(uv).b);
    fragColor = finish(hueRGB(Hue, Saturation) * best, max(a, best), uv);
}
