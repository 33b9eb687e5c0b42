@ECHO OFF
REM Search the documents of D:\DOCS for a word
IF "%1"=="" GOTO END
GREP -i -n -r %1 D:\DOCS
IF ERRORLEVEL 1 ECHO Not found: %1
:END
