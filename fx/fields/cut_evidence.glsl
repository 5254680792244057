#version 410 core
// For each cell of this frame's cut picture: can the structure around it be
// found close by in the previous frame's, and did the cell change at all? A
// cut leaves most of the frame's structure nowhere to be found. A moving
// camera or body moves it (found at a shift, when the move is within the
// search); a flash or a fade scales its contrast (found: the match is a
// correlation, blind to gain and offset); noise stays below the contrast
// that counts. A body too fast for the search loses its structure, but the
// frame around it stays as it was.
//   r: 1 when the cell votes: its 3 x 3 cells have structure now, and the
//      previous frame had some near it (a frame without any, such as a
//      white flash at its peak, says nothing either way);
//   g: 1 when it votes that its structure is gone (no shift matches);
//   b: 1 when the cell is as it was (unmoved, whatever its structure);
//   a: the best correlation found.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D nowTex;
uniform sampler2D beforeTex;

// Standard deviation over a patch below which it has no structure to speak
// of: above compression noise and the grain left of fine texture in a
// cell's mean.
const float kStructure = 0.02;
// Correlation at which the structure counts as found.
const float kFound = 0.9;
// Change of a cell's value within which it counts as unchanged: well above
// what noise leaves of a mean over 64 taps.
const float kUnchanged = 0.02;

vec2 cell;      // one cell, in uv
float now[9];   // this frame's patch less its mean
float nowSq;    // its sum of squares

// Correlation of this frame's patch with the previous frame's moved by
// `shift` cells (filtered between cells), and that patch's sum of squares.
float correlation(vec2 shift, out float beforeSq)
{
    float before[9];
    float mean = 0.0;
    for (int k = 0; k < 9; ++k) {
        vec2 offset = vec2(float(k % 3 - 1), float(k / 3 - 1));
        before[k] = texture(beforeTex, uv + (offset + shift) * cell).r;
        mean += before[k];
    }
    mean /= 9.0;
    float product = 0.0;
    beforeSq = 0.0;
    for (int k = 0; k < 9; ++k) {
        float d = before[k] - mean;
        product += now[k] * d;
        beforeSq += d * d;
    }
    return product / sqrt(nowSq * beforeSq + 1.0e-12);
}

void main()
{
    cell = 1.0 / vec2(textureSize(nowTex, 0));
    float mean = 0.0;
    for (int k = 0; k < 9; ++k) {
        now[k] = texture(nowTex, uv + vec2(float(k % 3 - 1), float(k / 3 - 1)) * cell).r;
        mean += now[k];
    }
    bool unchanged = abs(now[4] - texture(beforeTex, uv).r) < kUnchanged;
    mean /= 9.0;
    nowSq = 0.0;
    for (int k = 0; k < 9; ++k) {
        now[k] -= mean;
        nowSq += now[k] * now[k];
    }

    // Whole-cell shifts up to one cell each way, then half a cell around the
    // best of them: moves up to a cell and a half are found.
    float best = -1.0;
    vec2 bestShift = vec2(0.0);
    float beforeMost = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            float beforeSq;
            float c = correlation(vec2(float(i), float(j)), beforeSq);
            beforeMost = max(beforeMost, beforeSq);
            if (c > best) {
                best = c;
                bestShift = vec2(float(i), float(j));
            }
        }
    }
    vec2 centre = bestShift;
    for (int k = 0; k < 9; ++k) {
        if (k == 4) continue;
        float beforeSq;
        vec2 offset = 0.5 * vec2(float(k % 3 - 1), float(k / 3 - 1));
        best = max(best, correlation(centre + offset, beforeSq));
    }

    float structure = 9.0 * kStructure * kStructure;
    bool votes = nowSq >= structure && beforeMost >= 0.25 * structure;
    bool gone = votes && best < kFound;
    fragColor = vec4(votes ? 1.0 : 0.0, gone ? 1.0 : 0.0, unchanged ? 1.0 : 0.0, best);
}
