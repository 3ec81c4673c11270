#pragma once

namespace MediaBackend {

// Picks Qt Multimedia's FFmpeg backend for this process, unless the user has
// chosen one with QT_MEDIA_BACKEND. Debian's Qt 6.4 defaults to GStreamer,
// whose recorder writes files without audio; the FFmpeg one records AAC and
// plays the About window's music alike. Call it before any multimedia object
// exists (the backend is chosen once, at the first one).
void preferFFmpeg();

} // namespace MediaBackend
