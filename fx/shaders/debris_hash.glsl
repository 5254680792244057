// The only source of randomness of the debris programs: the four simulation
// stages must agree, so every random value is this hash of the piece index
// and the frame seed.
float h21(vec2 p)
{
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}
