// Clip shapes of the region transitions: round rectangles, triangles, circle sectors, turned
// polygons and the band, shred and speck patterns that grow with the transition's reach. The
// random patterns draw from the generator they are given, so a seeded generator repeats a run.
#pragma once

#include "platform/graphics/region.h"

#include <random>

using TTransitionRandom = std::mt19937;

// A random integer 0 .. Count - 1 (0 when Count is below 1).
int TransitionRandom(TTransitionRandom &Random, int Count);

// Rectangle with corners rounded by ellipses of EllipseWidth x EllipseHeight.
TRegion RoundRectRegion(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight);
TRegion TriangleRegion(TPoint A, TPoint B, TPoint C);
// The centre, then Count points on the circle from StartAngle in Count steps towards EndAngle.
TRegion SectorRegion(TPoint Centre, int Radius, int Count, double EndAngle, double StartAngle);
// Turns Points about (CentreX, CentreY) by Angle radians (clockwise on the screen).
void RotatePoints(std::span<TPoint> Points, int CentreX, double Angle, int CentreY);

// Kinds of the band, shred and speck patterns: 0 none; rows: 1 from the right, 2 from the left;
// columns: 1 from the bottom, 2 from the top. Bands: 3 from both sides, 4 one side then the other
// (left/top first), 5 likewise (right/bottom first). Shreds: 3 out from the centre line, 4 in to it.
TRegion BandRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int Unit, int H);
TRegion ShreddedRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int H,
                       TTransitionRandom &Random);
TRegion SpeckledRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int H,
                       TTransitionRandom &Random);
