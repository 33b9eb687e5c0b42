@ECHO OFF
REM Menu loop of this console: ZELK2 runs, its auxiliary batch runs, ZELK2 again.
REM Exit code 0 of ZELK2: run the auxiliary batch and start again; 1: the user
REM left the menu (the loop ends with 0); any other code ends the loop with it.
SET TEMP=C:\TEMP
SET UTEMP=
SET ZELK=C:\ZELK
PATH C:\ZELK;C:\OSUTILS
IF NOT EXIST C:\TEMP\NUL MD C:\TEMP
:MENU
IF NOT EXIST C:\OSUTILS\ZELK2.EXE GOTO NOZELK
IF EXIST %TEMP%\AUX%CONSOLE%.BAT DEL %TEMP%\AUX%CONSOLE%.BAT
ZELK2
IF ERRORLEVEL 2 GOTO END
IF ERRORLEVEL 1 EXIT 0
IF NOT EXIST %TEMP%\AUX%CONSOLE%.BAT GOTO END
CALL %TEMP%\AUX%CONSOLE%.BAT
GOTO MENU
:NOZELK
ECHO The menu program ZELK2 is not in C:\OSUTILS.
EXIT 1
:END
