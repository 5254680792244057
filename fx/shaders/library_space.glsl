// needs: library_inputs.glsl
// ---- Coordinates: uv (0..1, origin bottom-left) and P space (the picture
// one unit high and ASPECT() units wide).
#define PI 3.14159265359
#define TAU 6.28318530718

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }

// Pixel-sized measures (line widths, soft edges, tap radii) are given in
// pixels of the host's output, so a reduced render scale only softens the
// picture: the same lines, as thick against the frame, with edges as soft as
// a render pixel needs.

// One render pixel in output pixels, never below one: an unset uniform (0)
// or a render larger than its output measures as at full size.
vec2 renderPixelSize() { return max(renderPixel, vec2(1.0)); }

// The output's size in its own pixels; exactly `resolution` at full size.
vec2 outputResolution() { return resolution * renderPixelSize(); }

// One output pixel in P space.
float PX() { return 1.0 / max(outputResolution().y, 1.0); }

// The soft edges, in output pixels from a band's centre, of a band that has
// full strength within `inner` and none beyond `outer` output pixels, as a
// render pixel must draw it. The edge widens by the render pixel's footprint
// beyond one output pixel, so the band keeps its weight without stepping.
// A band thinner than a render pixel would fade whenever it fell between two
// render pixel centres; it keeps half strength out to 0.55 of a render pixel
// instead, so the nearer centre always takes it above half strength.
// Unchanged at full size.
vec2 bandEdges(float inner, float outer)
{
    vec2 rp = renderPixelSize();
    float footprint = max(rp.x, rp.y);
    float grow = (footprint - 1.0) * 0.5;
    float lift = footprint > 1.0 ? max(0.55 * footprint - 0.5 * (inner + outer), 0.0) : 0.0;
    return vec2(inner - grow + lift, outer + grow + lift);
}

vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }

// Counter-clockwise rotation by a radians: rot2(a) * v.
mat2 rot2(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat2(c, s, -s, c);
}

// Body velocity in P units per second (scaled up so motion reads clearly).
vec2 bodyVelP(vec2 p)
{
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}

// The spring's lag and overshoot in P units, scaled by the Inertia control.
vec2 inertiaP(vec2 p)
{
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}
