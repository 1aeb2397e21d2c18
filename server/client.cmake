# The client side: settings, answer decoding, the server manager and the test console.
find_package(nlohmann_json REQUIRED)
zevarinte_library(zevarinte_server
  SOURCES Globals.cpp JsonResponse.cpp PhoneIdentity.cpp SeatTicket.cpp ServerReply.cpp ServerQuery.cpp Delivery.cpp DeliveryFile.cpp ServerManager.cpp ServerTester.cpp
    VoteCounts.cpp
  DEPS zevarinte_protocol zevarinte_shared zevarinte_platform_http nlohmann_json::nlohmann_json)
