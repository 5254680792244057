// ---- Rec. 601 luma: the one set of luma weights every shader uses.
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
