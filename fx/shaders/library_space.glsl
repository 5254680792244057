// needs: library_inputs.glsl
// ---- Coordinates: uv (0..1, origin bottom-left) and P space (the picture
// one unit high and ASPECT() units wide).
#define PI 3.14159265359
#define TAU 6.28318530718

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }

// One pixel in P space.
float PX() { return 1.0 / max(resolution.y, 1.0); }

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
