// The source of zv_shared, the shared library of every layer's code for the test binaries (see
// zarvo_shared_tests in cmake/modules.cmake): the code comes from the folders' libraries.
