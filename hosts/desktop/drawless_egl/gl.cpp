// The GL library SDL opens ahead of EGL, and only asks that it opens: it
// holds nothing (drawless_egl.h).
