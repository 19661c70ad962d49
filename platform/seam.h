// A seam: the real implementation of an interface unless a test installed
// another, and the scope that installs one for its lifetime.
#pragma once

namespace platform {

template <class Interface>
class SeamSlot {
public:
    explicit SeamSlot(Interface& real) : real_(real) {}
    Interface& Get() const { return installed_ ? *installed_ : real_; }
    // Installs a seam (null restores the real one); returns the previous one.
    Interface* Set(Interface* seam) {
        Interface* old = installed_;
        installed_ = seam;
        return old;
    }

private:
    Interface& real_;
    Interface* installed_ = nullptr;
};

template <class Interface, Interface* (*Install)(Interface*)>
class ScopedSeam {
public:
    explicit ScopedSeam(Interface& seam) : previous_(Install(&seam)) {}
    ~ScopedSeam() { Install(previous_); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Interface* previous_;
};

}  // namespace platform
