#include "main/Application.h"

#include "toolkit/Program.h"

namespace zmain {

void RunApplication(toolkit::TDisplayDriver& driver) {
  toolkit::TApplication app(driver);
  app.InitViews();
  app.Run();
}

}  // namespace zmain
