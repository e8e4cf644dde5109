/* A loadable module that lacks generator_slip: the host must refuse it. */
int some_other_function(int x) { return x + 1; }
