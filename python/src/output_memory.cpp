// Result arrays through a numpy memory handler of the package's own, set
// only while such an array is made: its blocks are plain malloc blocks (with
// the transparent huge pages numpy asks for), and a freed one of
// kept_block_minimum bytes or more is kept for the next array of its size.
#include "output_memory.h"

#if MIXEDRADIX_PYTHON_NUMPY_HEADERS
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#define NPY_TARGET_VERSION NPY_1_22_API_VERSION  // memory handlers (numpy 2's headers hide them below it)
#include <numpy/arrayobject.h>
#endif

#include <cstdlib>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace py = pybind11;

namespace mixedradix_python {

namespace {

// Freed blocks kept for reuse, the oldest first. Never destroyed: arrays
// may be freed while the process ends.
class kept_blocks {
public:
    void* take(std::size_t bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (it->second == bytes) {
                void* block = it->first;
                kept_ -= bytes;
                blocks_.erase(it);
                return block;
            }
        }
        return nullptr;
    }
    // Keeps the block, freeing the oldest past the limits (this one too,
    // when it alone is past them).
    void keep(void* block, std::size_t bytes) {
        std::vector<void*> freed;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            blocks_.emplace_back(block, bytes);
            kept_ += bytes;
            while (!blocks_.empty() && (blocks_.size() > kept_blocks_limit || kept_ > kept_bytes_limit)) {
                freed.push_back(blocks_.front().first);
                kept_ -= blocks_.front().second;
                blocks_.pop_front();
            }
        }
        for (void* f : freed) std::free(f);
    }
    void release() {
        std::deque<std::pair<void*, std::size_t>> freed;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            freed.swap(blocks_);
            kept_ = 0;
        }
        for (const auto& block : freed) std::free(block.first);
    }
    std::size_t bytes() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }

private:
    std::mutex mutex_;
    std::deque<std::pair<void*, std::size_t>> blocks_;
    std::size_t kept_ = 0;
};

kept_blocks& kept() {
    static auto* blocks = new kept_blocks();
    return *blocks;
}

#if MIXEDRADIX_PYTHON_NUMPY_HEADERS
constexpr std::uintptr_t page_bytes = 4096;

// A new block, its whole pages marked for huge pages as numpy's own large
// blocks are (they are zeroed by the system in fewer, larger steps).
void* new_block(std::size_t bytes) {
    void* block = std::malloc(bytes);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block != nullptr) {
        const auto first = (reinterpret_cast<std::uintptr_t>(block) + page_bytes - 1) & ~(page_bytes - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page_bytes - 1);
        if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);  // advice only
    }
#endif
    return block;
}

void* handler_malloc(void*, std::size_t bytes) {
    if (bytes >= kept_block_minimum) {
        if (void* block = kept().take(bytes)) return block;
        return new_block(bytes);
    }
    return std::malloc(bytes);
}

void* handler_calloc(void*, std::size_t count, std::size_t size) { return std::calloc(count, size); }

void* handler_realloc(void*, void* block, std::size_t bytes) { return std::realloc(block, bytes); }

void handler_free(void*, void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes >= kept_block_minimum) {
        kept().keep(block, bytes);
        return;
    }
    std::free(block);
}

PyDataMem_Handler handler = {
    "mixedradix_kept_blocks", 1, {nullptr, handler_malloc, handler_calloc, handler_realloc, handler_free}};

// The handler's capsule (numpy keeps a reference in every array it made),
// null when numpy's C interface could not be had.
PyObject* handler_capsule = nullptr;
#endif

}  // namespace

#if MIXEDRADIX_PYTHON_NUMPY_HEADERS
bool output_memory_start() {
    if (_import_array() < 0) {
        PyErr_Clear();
        return false;
    }
    if (PyArray_GetNDArrayCFeatureVersion() < NPY_1_22_API_VERSION) return false;  // no memory handlers
    handler_capsule = PyCapsule_New(&handler, "mem_handler", nullptr);
    if (handler_capsule == nullptr) {
        PyErr_Clear();
        return false;
    }
    return true;
}

py::object new_array(const py::tuple& shape, const py::object& dtype) {
    std::vector<npy_intp> dims;
    for (const py::handle extent : shape) dims.push_back(extent.cast<npy_intp>());
    PyArray_Descr* descr = nullptr;
    if (PyArray_API == nullptr || !PyArray_DescrConverter(dtype.ptr(), &descr)) {
        if (PyArray_API != nullptr) throw py::error_already_set();
        return py::module_::import("numpy").attr("empty")(shape, dtype);
    }
    PyObject* previous = handler_capsule != nullptr ? PyDataMem_SetHandler(handler_capsule) : nullptr;
    if (handler_capsule != nullptr && previous == nullptr) {
        Py_DECREF(descr);
        throw py::error_already_set();
    }
    PyObject* array = PyArray_Empty(static_cast<int>(dims.size()), dims.data(), descr, 0);  // takes descr
    if (previous != nullptr) {
        PyObject* mine = PyDataMem_SetHandler(previous);
        Py_XDECREF(mine);
        Py_DECREF(previous);
    }
    if (array == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(array);
}
#else
bool output_memory_start() { return false; }

py::object new_array(const py::tuple& shape, const py::object& dtype) {
    return py::module_::import("numpy").attr("empty")(shape, dtype);
}
#endif

void release_kept_blocks() { kept().release(); }

std::size_t kept_bytes() { return kept().bytes(); }

}  // namespace mixedradix_python
