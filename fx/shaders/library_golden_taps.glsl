// ---- The body's low-pass: nine golden-angle taps, the centre weighted twice
// (the weights add up to 10), radius 0.04 in units of the picture height.
// The main program runs it per pixel and the field-grid inertia pass runs it
// once per frame for big outputs; both must stay the same filter.

// Offset in uv of tap k (0..8); aspYX is the picture's height over its width.
vec2 fxGoldenTap(int k, float aspYX)
{
    float angle = 2.39996 * float(k);
    float r = k == 0 ? 0.0 : 0.04 * sqrt(float(k) / 8.0);
    return vec2(cos(angle) * r * aspYX, sin(angle) * r);
}

float fxGoldenTapWeight(int k) { return k == 0 ? 2.0 : 1.0; }
