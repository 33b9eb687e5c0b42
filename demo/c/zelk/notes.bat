@ECHO OFF
REM Read the secret notes (asks for their password)
REM BEGINPARAMS
REM _Password of the secret notes
REM ENDPARAMS
TYPE C:\DATA\SECRET.TXT;%1
ECHO.
PAUSE
