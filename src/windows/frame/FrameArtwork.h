#pragma once
// The frame's pictures (logo, fly-in and fly-away pictures, icons, About box)
// are built into the program; this makes them available once.
void InitFrameArtwork();
