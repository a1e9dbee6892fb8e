// Every load and save ends with its finish event, also when the body throws.
#pragma once

// Runs Body, then Finish whatever happened; an exception from Body still reaches the caller, after Finish.
template <class B, class F> void WithFinish(B &&Body, F &&Finish) {
    try {
        Body();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}
