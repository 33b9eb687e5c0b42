@ECHO OFF
REM Menu loop of this console: ZELK2 runs, its auxiliary batch runs, ZELK2 again.
REM Exit code 0 of ZELK2: run the auxiliary batch and start again; 1: the user
REM left the menu (the loop ends with 0); any other code ends the loop with it.
REM A login brings its own TEMP and UTEMP; the consoles share C:\TEMP.
IF "%TEMP%"=="" SET TEMP=C:\TEMP
IF "%UTEMP%"=="" SET UTEMP=%TEMP%
SET ZELK=C:\ZELK
PATH C:\ZELK;C:\OSUTILS
IF NOT EXIST %UTEMP%\NUL MD %UTEMP%
:MENU
IF NOT EXIST C:\OSUTILS\ZELK2.EXE GOTO NOZELK
IF EXIST %UTEMP%\AUX%CONSOLE%.BAT DEL %UTEMP%\AUX%CONSOLE%.BAT
ZELK2
IF ERRORLEVEL 2 GOTO END
IF ERRORLEVEL 1 EXIT 0
IF NOT EXIST %UTEMP%\AUX%CONSOLE%.BAT GOTO END
CALL %UTEMP%\AUX%CONSOLE%.BAT
GOTO MENU
:NOZELK
ECHO The menu program ZELK2 is not in C:\OSUTILS.
EXIT 1
:END
