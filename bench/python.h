// Yardsticks written in Python (numpy, scipy), run by the interpreter
// embedded in the benchmark program, so that they share one process, one
// thread and the machine's load with the program's figures they stand
// beside.  The benchmark's buffers cross over without copies, as
// memoryviews bound to names in the yardstick's namespace.
//
// Built where the Python headers are installed (FENK_BENCH_PYTHON); where
// numpy or scipy cannot be imported the yardstick says so and the
// benchmark is skipped.  The program itself never uses Python.
#pragma once

#ifdef FENK_BENCH_PYTHON

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

struct PythonBuffer {
    const char* name;
    void* data;
    size_t bytes;
};

class PythonYardstick {
public:
    // Runs setup in a namespace of its own that holds np (numpy) and the
    // buffers; setup defines run(), the call that is timed.
    PythonYardstick(const std::string& setup, std::initializer_list<PythonBuffer> buffers)
    {
        if (!Start()) {
            error = "no Python interpreter";
            return;
        }
        namespace_ = PyDict_New();
        PyDict_SetItemString(namespace_, "__builtins__", PyEval_GetBuiltins());
        for (const PythonBuffer& b : buffers) {
            PyObject* view = PyMemoryView_FromMemory(static_cast<char*>(b.data), Py_ssize_t(b.bytes),
                                                     PyBUF_WRITE);
            PyDict_SetItemString(namespace_, b.name, view);
            Py_XDECREF(view);
        }
        std::string code = "import numpy as np\n";
        code += setup;
        PyObject* result = PyRun_String(code.c_str(), Py_file_input, namespace_, namespace_);
        if (!result) {
            Fail();
            return;
        }
        Py_DECREF(result);
        run_ = PyDict_GetItemString(namespace_, "run");
        if (!run_ || !PyCallable_Check(run_))
            error = "the setup defines no run()";
    }

    ~PythonYardstick() { Py_XDECREF(namespace_); }
    PythonYardstick(const PythonYardstick&) = delete;
    PythonYardstick& operator=(const PythonYardstick&) = delete;

    bool IsOk() const { return error.empty(); }
    const std::string& Error() const { return error; }

    // Calls run(); false after a Python error, which Error() then gives.
    bool Run()
    {
        if (!IsOk())
            return false;
        PyObject* result = PyObject_CallNoArgs(run_);
        if (!result) {
            Fail();
            return false;
        }
        Py_DECREF(result);
        return true;
    }

private:
    // One interpreter for the whole program, never finalised: numpy does
    // not survive a second start.  The numeric libraries are held to one
    // thread, as the program's kernels run.
    static bool Start()
    {
        static const bool started = [] {
            setenv("OMP_NUM_THREADS", "1", 1);
            setenv("OPENBLAS_NUM_THREADS", "1", 1);
            setenv("MKL_NUM_THREADS", "1", 1);
            Py_InitializeEx(0);
            return Py_IsInitialized() != 0;
        }();
        return started;
    }

    void Fail()
    {
        PyObject *type, *value, *trace;
        PyErr_Fetch(&type, &value, &trace);
        PyObject* text = value ? PyObject_Str(value) : nullptr;
        const char* utf8 = text ? PyUnicode_AsUTF8(text) : nullptr;
        error = std::string("Python: ") + (utf8 ? utf8 : "unknown error");
        Py_XDECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(trace);
        PyErr_Clear();
    }

    PyObject* namespace_ = nullptr;
    PyObject* run_ = nullptr;  // borrowed from the namespace
    std::string error;
};

#endif
