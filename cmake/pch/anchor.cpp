// Defines a single global int, which starts at zero.
int ballotix_pch_anchor;
