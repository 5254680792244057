// How a pass that carries state from frame to frame takes the frame's
// restart. The restart state is one texel the cut detector writes before
// any such pass runs; r counts the frames the temporal state still has to
// warm up since its last restart (set-up, or a cut in the picture): 2 on
// the frame of the restart, whose history then counts as cleared, 1 on the
// next, whose history is the restarted frame's, then 0. Both are selections,
// so nothing of the old shot can leak in. A unit with no texture reads 0:
// no restart, the pass's own warm-up alone decides.
uniform sampler2D restartTex;

float fxRestartCount() { return texelFetch(restartTex, ivec2(0, 0), 0).r; }

// False on the frame of a restart: the pass reads its history as cleared.
bool fxHistoryKept() { return fxRestartCount() < 1.5; }

// The pass's own warm-up (`warm`, from the pass) and the frame's both done.
bool fxWarm(float warm) { return warm > 0.5 && fxRestartCount() < 0.5; }
