@ECHO OFF
REM Search the sample texts for a word
IF "%1"=="" GOTO END
GREP -i -n -r %1 C:\DATA
IF ERRORLEVEL 1 ECHO Not found: %1
:END
ECHO.
PAUSE
