#pragma once
// R(v): nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). Values beyond the int range, infinities and NaN are clamped so
// that a degenerate graph never turns into undefined behaviour.
int R(double v);
