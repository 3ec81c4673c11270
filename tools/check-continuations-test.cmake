# The continuation check (check-continuations.cmake) run on a small tree of its
# own, made under WORK: the tree as made passes, and each kind of breach planted
# in it fails the check with a message naming where it is.
# Usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-continuations-test.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-continuations-test.cmake")
endif()

set(tree ${WORK}/tree)
set(problems)

# Continuations the rule lets through: on the owner by the helper, with no
# context, on a launch policy, and the forbidden form named in a comment.
function(plant_clean_tree)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${tree}/src/window/Saver.cpp [=[
void Saver::start()
{
    // Not m_running.then(this, ...): the helper checks on this thread.
    continueOnOwner(this, m_running, [this](const Result &result) { take(result); });
    m_keys.write(entry, key).then([store](KeyringResult result) { return result; });
    m_keys.read(entry)
        .then(
            [](KeyringResult result) { return result.ok(); });
    m_running.then(QtFuture::Launch::Async, [](int value) { return value; });
    QtConcurrent::run([text] { return write(text); });
}
]=])
endfunction()

include(${ROOT}/tools/rule-check-expect.cmake)

# Runs the check on the tree: `expected` is PASS, or a text its failure must hold.
function(expect case expected)
  expect_check("${case}" "${expected}" check-continuations.cmake -DROOT=${tree})
  set(problems ${problems} PARENT_SCOPE)
endfunction()

plant_clean_tree()
expect("clean tree" PASS)

# One breach planted in the clean tree, from the third line of a file of its
# own; the failure names the line of the call (`at`).
function(planted case at code message)
  plant_clean_tree()
  file(WRITE ${tree}/src/ai/Late.cpp "void Late::start()\n{\n    ${code}\n}\n")
  expect("${case}" "src/ai/Late.cpp:${at}: ${message}")
  set(problems ${problems} PARENT_SCOPE)
endfunction()

planted("then with this" 3 [=[m_running.then(this, [this](int value) { use(value); });]=]
        "then() with a context")
planted("then with a context on the next lines" 4 [=[m_running
        .then(
            reply, [reply](int value) { use(value); });]=]
        "then() with a context")
planted("onFailed with a context" 3 [=[m_running.onFailed(this, [this] { fail(); });]=] "onFailed() with a context")
planted("onCanceled with a context" 3 [=[m_running.onCanceled(this, [this] { stop(); });]=] "onCanceled() with a context")
planted("a job that calls its object back" 3 [=[QtConcurrent::run([this] {
        const int value = work();
        QMetaObject::invokeMethod(this, [this, value] { use(value); });
    });]=]
        "a job of QtConcurrent::run calls an object")
planted("a job that signals" 3 [=[QtConcurrent::run(pool, [this] { Q_EMIT done(work()); });]=]
        "a job of QtConcurrent::run calls an object")

finish_check_test(continuation)
