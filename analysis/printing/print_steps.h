// Printing goes on after a failing step: the step is skipped, the routine's result becomes False
// and the reason goes to standard error.
#pragma once

#include <exception>
#include <iostream>

namespace analysis {

class PrintSteps {
public:
    template <class Step> void operator()(const char* name, Step&& step)
    {
        try {
            step();
        } catch (const std::exception& e) {
            ok_ = false;
            std::cerr << "Printing: " << name << " failed: " << e.what() << '\n';
        }
    }
    void fail() { ok_ = false; }
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
};

} // namespace analysis
