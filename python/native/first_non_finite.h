#pragma once
// Where an array of inputs first holds a value that is not finite: run
// refuses such an array before any call, naming the element.

// The index of the first value that is not finite, or `count` when every
// one is (and for a count of zero or less).
long first_non_finite(const float *values, long count);
