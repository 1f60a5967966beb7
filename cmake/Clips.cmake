# The sound clips: made by our own generator (to be built with the sound card).
