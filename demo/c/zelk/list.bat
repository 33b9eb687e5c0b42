@ECHO OFF
REM Directory listing of the work directory (host ls)
REM BEGINPARAMS
REM /Long listing with sizes and dates?^-lø
REM ENDPARAMS
LS %1
ECHO.
PAUSE
